; A memory loop: indexed loads and stores over 128 bytes of internal RAM
; ($0080-$00FF), bytes and words, nine instructions a pass, 128 passes a
; sweep, 17,500 sweeps (the count is in RAM at $0010), then BRA * at `done`.
        .include "vectors.inc"
        .text
start:  ldd     #17500
        std     *0x10
sweep:  ldx     #0x0080
pass:   ldaa    0,x
        adda    #3
        staa    0,x
        ldd     0,x
        addd    #0x0101
        std     0,x
        inx
        cpx     #0x0100
        bne     pass
        ldd     *0x10
        subd    #1
        std     *0x10
        bne     sweep
done:   bra     done

        .section .vectors,"a"
        .org    V_RESET
        .word   start
