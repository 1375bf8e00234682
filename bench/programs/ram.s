; The busy loop of busy.s in the internal RAM at $0100, where users load
; programs as often as in ROM: 153 passes of a 65536-count DEX/BNE
; countdown, then BRA * at `done` (20,054,476 instructions before `done`).
        .include "vectors.inc"
        .section .ramtext,"ax"
start:  ldab    #0x99
outer:  ldx     #0
inner:  dex
        bne     inner
next:   decb
        bne     outer
done:   bra     done

        .section .vectors,"a"
        .org    V_RESET
        .word   start
