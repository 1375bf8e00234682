; Output compares used as software timers: no pin actions, so a compare
; counts for the timer only while its flag is clear. The program takes the
; compares one at a time, two laps of TCNT each: it waits for the compare's
; flag, then for the counter's wrap (TOF, which it clears), and only then
; clears the compare's flag, without touching any compare register, and
; counts the lap (one byte per compare from `counts`). The compare's next
; match comes without any other write in between. The other flags, once set,
; stay set.
        .equ    REGS, 0x1000
        .equ    TOC1, 0x16
        .equ    TFLG1, 0x23
        .equ    TFLG2, 0x25
        .equ    counts, 0x0000  ; OC1 .. OC5
        .equ    laps, 0x0008

        .global start
        .section .text
start:  lds     #0x01FF
        ldx     #REGS
        ldd     #0x2000
        std     TOC1,x
        ldd     #0x4000
        std     TOC1+2,x
        ldd     #0x6000
        std     TOC1+4,x
        ldd     #0x8000
        std     TOC1+6,x
        ldd     #0xA000
        std     TOC1+8,x
round:  ldy     #counts
        ldab    #0x80           ; OC1F
phase:  ldaa    #2
        staa    laps
lap:    bitb    TFLG1,x
        beq     lap
wrap:   brclr   TFLG2,x #0x80 wrap
        ldaa    #0x80
        staa    TFLG2,x         ; TOF
        stab    TFLG1,x         ; the compare's flag alone
        inc     0,y
        dec     laps
        bne     lap
        iny
        lsrb
        cmpb    #0x04
        bne     phase
        bra     round

unexpected:
        bra     unexpected
        .include "vectors.inc"
