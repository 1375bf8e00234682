;----------------------------------------------
; Behaviour:
;      MAX := the largest of the COUNT unsigned bytes at TABLE
; Assumptions:
;      1 <= COUNT <= 8; the monitor has set the stack
;----------------------------------------------
        .sect .text
        .global _start

_start:
        ldx     #TABLE          ; x -> first entry
        ldab    COUNT           ; b = entries left
        jsr     maxof           ; a = the largest
        staa    MAX
        swi                     ; back to the monitor

;----------------------------------------------
; maxof: a = the largest of the b bytes from x
;    destroys: b, x, ccr
;----------------------------------------------
maxof:  clra
next:   cmpa    0,x
        bhs     keep
        ldaa    0,x
keep:   inx
        decb
        bne     next
xmaxof: rts

;----------------------------------------------
;            Data (in the text section)
;----------------------------------------------
COUNT:  .byte   4
TABLE:  .byte   3, 200, 17, 99, 0, 0, 0, 0
MAX:    .byte   0

        .end
