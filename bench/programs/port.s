; A loop writing port B, which the port set portb.ports links "Verbose" to
; the file portb.out: one line per write. B counts up and is written every
; twelve instructions (a short delay between writes), 250,000 writes, then
; BRA * at `done`.
        .include "vectors.inc"
        .text
start:  ldy     #50000
outer:  ldaa    #5
write:  stab    0x1004          ; PORTB
        incb
        ldx     #4
delay:  dex
        bne     delay
        deca
        bne     write
        dey
        bne     outer
done:   bra     done

        .section .vectors,"a"
        .org    V_RESET
        .word   start
