; Output compare 2 interrupts every 200 cycles; the handler counts them in
; $0000 and sets the next compare. OC2 toggles PA6 (TCTL1 = $40).
        .include "vectors.inc"
        .text
start:  lds     #0x01FF
        clr     *0x00
        ldd     0x100E
        addd    #200
        std     0x1018
        ldaa    #0x40
        staa    0x1020
        staa    0x1023
        staa    0x1022
        cli
idle:   bra     idle

oc2_h:  inc     *0x00
        ldd     0x1018
        addd    #200
        std     0x1018
        ldaa    #0x40
        staa    0x1023
        rti

        .section .vectors,"a"
        .org    V_OC2
        .word   oc2_h
        .org    V_RESET
        .word   start
