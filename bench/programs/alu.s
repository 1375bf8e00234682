; An ALU mix: 8-bit adds, subtracts and masks, 16-bit loads and adds, and
; MUL, ten instructions a pass. 31 x 65536 passes (Y counts them down, the
; outer count is in RAM at $0020), then BRA * at `done`.
        .include "vectors.inc"
        .text
start:  ldaa    #31
        staa    *0x20
        ldd     #0x1234
        std     *0x10
outer:  ldy     #0
loop:   ldaa    #0x5A
        adda    #0x33
        suba    *0x10
        anda    #0x7F
        ldd     #0x0102
        addd    *0x10
        ldab    #0x07
        mul
        dey
        bne     loop
        dec     *0x20
        bne     outer
done:   bra     done

        .section .vectors,"a"
        .org    V_RESET
        .word   start
