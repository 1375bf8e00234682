; Interrupts throughout: output compare 2 every 200 E cycles and the
; real-time interrupt every 4.096 ms (8 MHz crystal), each handler counting
; in RAM ($0000 OC2, $0002 RTI) and clearing its flag, while the main
; program runs a DEX/BNE countdown of 130 x 65536 passes; then BRA * at
; `done`. OC2 toggles PA6 on every match (TCTL1 = $40).
        .include "vectors.inc"
        .text
start:  lds     #0x01FF
        ldd     #0
        std     *0x00
        std     *0x02
        ldaa    #130
        staa    *0x04
        ldd     0x100E
        addd    #200
        std     0x1018
        ldaa    #0x40
        staa    0x1020          ; TCTL1: OC2 toggles PA6
        staa    0x1023          ; TFLG1: clear OC2F
        staa    0x1022          ; TMSK1: OC2I
        staa    0x1025          ; TFLG2: clear RTIF
        staa    0x1024          ; TMSK2: RTII
        cli
outer:  ldx     #0
inner:  dex
        bne     inner
        dec     *0x04
        bne     outer
done:   bra     done

oc2_h:  ldd     *0x00
        addd    #1
        std     *0x00
        ldd     0x1018
        addd    #200
        std     0x1018
        ldaa    #0x40
        staa    0x1023
        rti

rti_h:  ldd     *0x02
        addd    #1
        std     *0x02
        ldaa    #0x40
        staa    0x1025
        rti

        .section .vectors,"a"
        .org    V_OC2
        .word   oc2_h
        .org    V_RTI
        .word   rti_h
        .org    V_RESET
        .word   start
