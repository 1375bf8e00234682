; The busy loop of busy.s, 1000 passes (131,077,002 instructions before
; `done`): long enough that a run from the Run menu of the interactive
; program can be timed from outside, through the terminal, to a fraction of
; a percent.
        .include "vectors.inc"
        .text
start:  ldd     #1000
        std     *0x10
outer:  ldx     #0
inner:  dex
        bne     inner
        ldd     *0x10
        subd    #1
        std     *0x10
        bne     outer
done:   bra     done

        .section .vectors,"a"
        .org    V_RESET
        .word   start
