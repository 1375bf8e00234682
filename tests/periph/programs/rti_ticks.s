; Real-time interrupt tick counter: RTR = 00, RTII on; every interrupt adds
; one to `ticks` and clears RTIF. Cycle counts of each instruction at right.
        .equ    REGS, 0x1000
        .equ    TMSK2, 0x24
        .equ    TFLG2, 0x25
        .equ    PACTL, 0x26
        .equ    ticks, 0x0000

        .global start
        .section .text
start:  lds     #0x01FF         ; 3
        clr     ticks           ; 6
        ldx     #REGS           ; 3
        clr     PACTL,x         ; 6  RTR1:RTR0 = 00
        ldaa    #0x40           ; 2
        staa    TMSK2,x         ; 4  RTII
        cli                     ; 2
idle:   bra     idle            ; 3

rti_isr:
        inc     ticks           ; 6
        ldaa    #0x40           ; 2
        staa    TFLG2,x         ; 4  clear RTIF
        rti                     ; 12

unexpected:
        bra     unexpected

        .set    vec_rti, rti_isr
        .include "vectors.inc"
