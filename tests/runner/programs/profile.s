; Two subroutines called from a loop, for the profile: `fill` stores 5 in
; `filled`, `delay` counts X down from 4 (its inner loop has no label of its
; own, so it counts under `delay`), and `start` puts an RTS at $0040, below
; every symbol, which the loop calls once at its end. Then WAI at `idle`; an
; IRQ (irq_h counts it in `ticks`) ends the wait, and the run stops at `done`.
        .include "vectors.inc"
        .section .ram,"aw"
        .skip   0x80            ; no names below $0080
filled: .byte   0
ticks:  .byte   0

        .text
start:  lds     #0x01FF
        cli
        ldaa    #0x39
        staa    *0x40
        ldab    #3
loop:   bsr     fill
        jsr     delay
        decb
        bne     loop
        jsr     *0x40
idle:   wai
done:   bra     done

fill:   ldaa    #5
        staa    *filled
        rts

delay:  ldx     #4
1:      dex
        bne     1b
        rts

irq_h:  inc     ticks
        rti

        .section .vectors,"a"
        .org    V_IRQ
        .word   irq_h
        .org    V_RESET
        .word   start
