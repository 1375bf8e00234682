; Three SWI/RTI round trips, then an illegal opcode whose trap handler steps
; the stacked PC over the two bad bytes and returns.
        .equ    rounds, 0x0000

        .global start
        .section .text
start:  lds     #0x01FF         ; 3
        ldaa    #0x12           ; 2
        ldab    #0x34           ; 2
        ldx     #0x5678         ; 3
        ldy     #0x9ABC         ; 4
again:  swi                     ; 14
        inc     rounds          ; 6
        ldaa    rounds          ; 4
        cmpa    #3              ; 2
        bne     again           ; 3
bad:    .byte   0x1A, 0x08      ; no instruction: illegal opcode trap, 1 cycle
halt:   bra     halt            ; 3

swi_isr:
        ldaa    #0x77           ; 2  RTI brings the stacked A back
        ldx     #0x1111         ; 3
        rti                     ; 12

trap_isr:
        tsx                     ; 3  X addresses the stacked CCR
        ldd     7,x             ; 5  the stacked PC
        addd    #2              ; 4
        std     7,x             ; 5
        rti                     ; 12

unexpected:
        bra     unexpected

        .set    vec_swi, swi_isr
        .set    vec_trap, trap_isr
        .include "vectors.inc"
