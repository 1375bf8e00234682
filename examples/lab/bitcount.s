;----------------------------------------------
; Behaviour:
;      ONES := the number of 1 bits in the 16-bit VALUE
; Assumptions:
;      the monitor has set the stack
;----------------------------------------------
        .sect .text
        .global _start

_start:
        ldd     VALUE           ; d = the word to count
        jsr     ones            ; b = its 1 bits, a and x kept
        stab    ONES
        swi                     ; back to the monitor

;----------------------------------------------
; ones: b = the number of 1 bits in d
;    keeps: a, x; destroys: y, ccr
;----------------------------------------------
ones:   pshx
        psha
        xgdx                    ; x = the word
        clrb                    ; b = count
        pshb                    ; the count lives on the stack
shift:  cpx     #0
        beq     done
        xgdx
        lsrd                    ; low bit into C
        xgdx
        bcc     shift
        tsy
        inc     0,y
        bra     shift
done:   pulb
        pula
        pulx
xones:  rts

;----------------------------------------------
;            Data (in the text section)
;----------------------------------------------
VALUE:  .word   0xF00F
ONES:   .byte   0

        .end
