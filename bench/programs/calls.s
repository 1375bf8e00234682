; A loop that calls a subroutine a page further up, as programs that span
; pages do, with the call and the subroutine's first instruction at
; addresses of the same low byte ($E008, $E108): 153 passes of a 65536-count
; JSR/DEX/BNE loop, then BRA * at `done`.
        .include "vectors.inc"
        .text
start:  lds     #0x01FF
        ldab    #0x99
outer:  ldx     #0
inner:  jsr     sub
        dex
        bne     inner
next:   decb
        bne     outer
done:   bra     done

        .org    0x108
sub:    rts

        .section .vectors,"a"
        .org    V_RESET
        .word   start
