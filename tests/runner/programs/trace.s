; A short program whose trace is checked in (trace.expected).
        .include "vectors.inc"
        .text
start:  lds     #0x01FF
        ldaa    #5
        ldab    #3
        aba
        ldx     #3
loop:   dex
        bne     loop
        staa    *0x10
        jsr     sub
        ldy     #0x1234
        std     0x0020
        xgdy
done:   bra     done
sub:    inca
        rts

        .section .vectors,"a"
        .org    V_RESET
        .word   start
