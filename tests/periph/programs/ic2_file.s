; Input capture 2 on rising edges of PA1, which a port A input file drives:
; each capture's TIC2 is stored in the table `caps` (up to four) and counted
; in `edges`. Nothing but the file moves PA1.
        .equ    REGS, 0x1000
        .equ    TIC2, 0x12
        .equ    TCTL2, 0x21
        .equ    TMSK1, 0x22
        .equ    TFLG1, 0x23
        .equ    edges, 0x0000
        .equ    caps, 0x0002
        .equ    caps_end, 0x000A
        .equ    next, 0x0010

        .global start
        .section .text
start:  lds     #0x01FF         ; 3
        ldx     #REGS           ; 3
        clr     edges           ; 6
        ldy     #caps           ; 4
        sty     *next           ; 5
        ldaa    #0x04           ; 2
        staa    TCTL2,x         ; 4  EDG2B:EDG2A = 01, rising edges
        ldaa    #0x02           ; 2
        staa    TFLG1,x         ; 4  clear IC2F
        staa    TMSK1,x         ; 4  IC2I
        cli                     ; 2
idle:   bra     idle            ; 3

ic2_isr:
        ldy     *next           ; 5
        cpy     #caps_end       ; 5
        bhs     counted         ; 3  the table is full
        ldd     TIC2,x          ; 5
        std     0,y             ; 6
        iny                     ; 4
        iny                     ; 4
        sty     *next           ; 5
counted:
        inc     edges           ; 6
        ldaa    #0x02           ; 2
        staa    TFLG1,x         ; 4  clear IC2F
        rti                     ; 12

unexpected:
        bra     unexpected

        .set    vec_ic2, ic2_isr
        .include "vectors.inc"
