; The busy loop of busy.s with 15 passes instead of 153: 1,966,126
; instructions before `done`, for the trace, whose lines cost far more than
; the instructions.
        .include "vectors.inc"
        .text
start:  ldab    #15
outer:  ldx     #0
inner:  dex
        bne     inner
        decb
        bne     outer
done:   bra     done

        .section .vectors,"a"
        .org    V_RESET
        .word   start
