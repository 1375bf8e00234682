; A write to ROM raises warning 2; the program goes on.
        .include "vectors.inc"
        .text
start:  lds     #0x01FF
        ldaa    #0x55
        staa    0xE800
        ldaa    #9
done:   bra     done

        .section .vectors,"a"
        .org    V_RESET
        .word   start
