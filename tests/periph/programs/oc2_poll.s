; Output compare 2 as a software timer: OM2:OL2 stays 00 (no pin action),
; and the program polls OC2F five times, each time TICKS counts after the
; counter value it read. A compare without a pin still sets its flag, so the
; loop ends and `ticks` reaches 5.
        .equ    REGS, 0x1000
        .equ    PORTA, 0x00
        .equ    TCNT, 0x0E
        .equ    TOC2, 0x18
        .equ    TCTL1, 0x20
        .equ    TFLG1, 0x23
        .equ    TICKS, 1000
        .equ    ticks, 0x0000

        .global start
        .section .text
start:  lds     #0x01FF         ; 3
        ldx     #REGS           ; 3
        clr     TCTL1,x         ; 7  no pin action on any of OC2..OC5
        clr     *ticks          ; 6
again:  ldd     TCNT,x          ; 5
        addd    #TICKS          ; 4
        std     TOC2,x          ; 5
        ldaa    #0x40           ; 2
        staa    TFLG1,x         ; 4  clear OC2F
wait:   brclr   TFLG1,x,#0x40,wait ; 7
        inc     *ticks          ; 6
        ldaa    *ticks          ; 3
        cmpa    #5              ; 2
        bne     again           ; 3
done:   bra     done            ; 3

unexpected:
        bra     unexpected

        .include "vectors.inc"
