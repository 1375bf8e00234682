; The long run: the timer overflow, the real-time interrupt and the pulse
; accumulator's overflow interrupt all on, each counted by its handler in a
; 32-bit big-endian count, while the main loop spends 44 cycles in every two
; instructions (IDIV, BRA) so that billions of cycles pass quickly.
;   $0000-$0003  timer overflows   (TOF, every 65536 E cycles)
;   $0004-$0007  real-time interrupts (RTR = 00: every 8192 E cycles)
;   $0008-$000B  pulse accumulator overflows (gated by PA7 high, one count
;                every 64 E cycles: an overflow every 16384 cycles of PA7 high)
        .include "vectors.inc"
        .equ    V_PAOV,  0xFFDC - 0xFFC0
        .equ    V_TOF,   0xFFDE - 0xFFC0
        .equ    V_RTI,   0xFFF0 - 0xFFC0
        .equ    TMSK2,   0x1024
        .equ    TFLG2,   0x1025
        .equ    PACTL,   0x1026
        .text
start:  lds     #0x01FF
        ldx     #0
clear:  clr     0,x
        inx
        cpx     #12
        bne     clear
        ldaa    #0x60           ; PAEN, PAMOD (gated), PEDGE 0, RTR 00
        staa    PACTL
        ldaa    #0xF0           ; any flag raised meanwhile cleared
        staa    TFLG2
        ldaa    #0xE0           ; TOI, RTII, PAOVI
        staa    TMSK2
        cli
idle:   idiv
        bra     idle

tof_h:  ldaa    #0x80
        staa    TFLG2
        ldx     #0
        bra     count
rti_h:  ldaa    #0x40
        staa    TFLG2
        ldx     #4
        bra     count
paov_h: ldaa    #0x20
        staa    TFLG2
        ldx     #8
count:  inc     3,x             ; the 32-bit count at X, plus one
        bne     done
        inc     2,x
        bne     done
        inc     1,x
        bne     done
        inc     0,x
done:   rti

        .section .vectors,"a"
        .org    V_PAOV
        .word   paov_h
        .org    V_TOF
        .word   tof_h
        .org    V_RTI
        .word   rti_h
        .org    V_RESET
        .word   start
