; Square wave on PA6 from output compare 2: OM2:OL2 = 01 toggles the pin at
; each compare, and the OC2 interrupt moves TOC2 on by HALF counts.
        .equ    REGS, 0x1000
        .equ    TCNT, 0x0E
        .equ    TOC2, 0x18
        .equ    TCTL1, 0x20
        .equ    TMSK1, 0x22
        .equ    TFLG1, 0x23
        .equ    HALF, 1000

        .global start
        .section .text
start:  lds     #0x01FF         ; 3
        ldx     #REGS           ; 3
        ldaa    #0x40           ; 2
        staa    TCTL1,x         ; 4  OM2:OL2 = 01
        ldd     TCNT,x          ; 5
        addd    #HALF           ; 4
        std     TOC2,x          ; 5
        ldaa    #0x40           ; 2
        staa    TFLG1,x         ; 4  clear OC2F
        staa    TMSK1,x         ; 4  OC2I
        cli                     ; 2
idle:   bra     idle            ; 3

oc2_isr:
        ldd     TOC2,x          ; 5
        addd    #HALF           ; 4
        std     TOC2,x          ; 5
        ldaa    #0x40           ; 2
        staa    TFLG1,x         ; 4  clear OC2F
        rti                     ; 12

unexpected:
        bra     unexpected

        .set    vec_oc2, oc2_isr
        .include "vectors.inc"
