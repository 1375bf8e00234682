; Input capture 1 on rising edges of PA2: the interrupt stores the time
; between the last two captures in `period` and counts the edges.
        .equ    REGS, 0x1000
        .equ    TIC1, 0x10
        .equ    TCTL2, 0x21
        .equ    TMSK1, 0x22
        .equ    TFLG1, 0x23
        .equ    last, 0x0000
        .equ    period, 0x0002
        .equ    edges, 0x0004

        .global start
        .section .text
start:  lds     #0x01FF         ; 3
        ldx     #REGS           ; 3
        clr     edges           ; 6
        ldaa    #0x10           ; 2
        staa    TCTL2,x         ; 4  EDG1B:EDG1A = 01, rising edges
        ldaa    #0x04           ; 2
        staa    TFLG1,x         ; 4  clear IC1F
        staa    TMSK1,x         ; 4  IC1I
        cli                     ; 2
idle:   bra     idle            ; 3

ic1_isr:
        ldd     TIC1,x          ; 5
        subd    last            ; 6
        std     period          ; 5
        ldd     TIC1,x          ; 5
        std     last            ; 5
        inc     edges           ; 6
        ldaa    #0x04           ; 2
        staa    TFLG1,x         ; 4  clear IC1F
        rti                     ; 12

unexpected:
        bra     unexpected

        .set    vec_ic1, ic1_isr
        .include "vectors.inc"
