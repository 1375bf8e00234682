; Compare values written after the counter has moved on: the program reads
; TCNT, waits 256 x 7 cycles (under a schedule no update of the peripherals
; falls in between but an event's), then writes TOC2 an offset past the
; value it read, the offset going round 0 to $0FFF. A small offset the
; counter has passed already, which matches only a lap later (after the next
; write); a large one matches within the round. OC2 toggles PA6, and its
; interrupt counts the matches (16 bits at `matches`); the rounds are counted
; at `rounds`. An IRQ is taken and left at once.
        .equ    REGS, 0x1000
        .equ    TCNT, 0x0E
        .equ    TOC2, 0x18
        .equ    TCTL1, 0x20
        .equ    TMSK1, 0x22
        .equ    TFLG1, 0x23
        .equ    matches, 0x0000
        .equ    rounds, 0x0002
        .equ    offset, 0x0004

        .global start
        .section .text
start:  lds     #0x01FF
        ldx     #REGS
        ldaa    #0x40
        staa    TCTL1,x         ; OC2 toggles PA6
        staa    TMSK1,x         ; OC2I
        ldd     #0
        std     *matches
        std     *rounds
        std     *offset
        cli
round:  ldd     *offset
        addd    #0x0155
        anda    #0x0F
        std     *offset
        ldy     #0x0100
        ldd     TCNT,x
wait:   dey
        bne     wait
        addd    *offset
        std     TOC2,x
        ldaa    #0x40
        staa    TFLG1,x         ; OC2F clear: the compare counts again
        ldd     *rounds
        addd    #1
        std     *rounds
        bra     round

oc2:    ldd     *matches
        addd    #1
        std     *matches
        ldaa    #0x40
        staa    TFLG1,x
        rti

irq:    rti

unexpected:
        bra     unexpected

        .set    vec_oc2, oc2
        .set    vec_irq, irq
        .include "vectors.inc"
