; A DEX/BNE busy loop that never ends.
        .include "vectors.inc"
        .text
start:  ldx     #0
loop:   dex
        bne     loop
        bra     loop

        .section .vectors,"a"
        .org    V_RESET
        .word   start
