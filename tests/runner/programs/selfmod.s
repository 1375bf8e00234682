; Code that rewrites itself in internal RAM: a loop copied to $0080 sets the
; immediate of its own LDAA to the count of passes still to go (B) on every
; pass and turns its INCA into a DECA and back, so that one address holds a
; different instruction from pass to pass. Six passes, then `done`.
        .include "vectors.inc"
        .text
start:  lds     #0x01FF
        ldx     #body
        ldy     #0x0080
copy:   ldaa    0,x
        staa    0,y
        inx
        iny
        cpx     #body_end
        bne     copy
        ldab    #6
        jmp     0x0080

; Runs at $0080 (relative branches and direct addresses only).
body:   ldaa    #0x00           ; $0080
        inca                    ; $0082: INCA ($4C) or DECA ($4A)
        stab    *0x81           ; the LDAA's immediate
        ldaa    *0x82
        eora    #0x06           ; INCA <-> DECA
        staa    *0x82
        decb
        bne     body
        jmp     done
body_end:

done:   bra     done

        .section .vectors,"a"
        .org    V_RESET
        .word   start
