; A program in internal RAM whose reset vector is $0000.
        .include "vectors.inc"
        .section .ram,"ax"
start:  ldaa    #0x2A
done:   bra     done

        .section .vectors,"a"
        .org    V_RESET
        .word   start
