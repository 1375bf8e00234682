; A register fuzzer for the timer system. A 16-bit LFSR chooses, over and
; over, one of the timer and port A registers and a value to write there
; (compares, modes, masks, flags, prescale, PACTL, PACNT, CFORC, OC1M/OC1D,
; PORTA, TCNT), reads TCNT into a ring in RAM and PORTA into RAM, idles for a pseudo-random
; number of loops and now and then waits (WAI, with the RTI enabled) or
; stops (STOP, which the IRQ or XIRQ pin ends). Every timer interrupt has a
; routine that counts it in RAM and clears its flag; the IRQ and XIRQ
; routines count theirs.
        .equ    REGS, 0x1000
        .equ    TCNT, 0x0E
        .equ    TMSK2, 0x24
        .equ    TFLG1, 0x23
        .equ    TFLG2, 0x25
        .equ    seed, 0x0000    ; the LFSR
        .equ    ring, 0x0002    ; ring index
        .equ    count, 0x0003   ; first of the interrupt counters, one byte each
        .equ    pins, 0x0012    ; PORTA as last read
        .equ    ringbuf, 0x0020 ; 64 TCNT readings

        .global start
        .section .text
start:  lds     #0x01FF
        ldx     #REGS
seeded: ldd     #0xACE1         ; the test may patch another seed in here
        std     seed
        clr     ring
        tpa
        anda    #0xBF           ; XIRQ unmasked from here on
        tap
        cli

loop:   bsr     rand
        ; A register to write, from the table by the low five bits, the value
        ; from the high byte.
        pshb
        andb    #0x1F
        ldy     #regs
        aby
        ldab    0,y             ; the offset
        abx
        staa    0,x             ; the random value into the register
        ldx     #REGS
        pulb
        ; Now and then a second write straight into one of the 16-bit
        ; compares, so that they land near the counter.
        bitb    #0x30
        bne     1f
        ldd     TCNT,x
        addd    #40
        std     0x18,x          ; TOC2
        std     0x1E,x          ; TI4/O5
1:      ; TCNT into the ring.
        ldab    ring
        andb    #0x3E
        ldy     #ringbuf
        aby
        ldd     TCNT,x
        std     0,y
        inc     ring
        inc     ring
        ; PORTA, read as the program reads it (a "Verbose" input takes a
        ; number here).
        ldaa    0,x
        staa    pins
        ; Idle 0 to 15 loops.
        bsr     rand
        andb    #0x0F
        beq     2f
3:      decb
        bne     3b
2:      ; One time in 64: wait for the RTI; one in 256: stop.
        bsr     rand
        tstb
        bne     4f
        ldaa    TMSK2,x
        oraa    #0x40
        staa    TMSK2,x
        tba
        anda    #0x01
        bne     5f
        stop
        bra     loop
5:      wai
        bra     loop
4:      andb    #0x3F
        bne     loop
        ldaa    TMSK2,x
        oraa    #0x40
        staa    TMSK2,x
        wai
        bra     loop

; D := the next value of the LFSR (x >> 1, and $B400 in when a 1 fell out).
rand:   ldd     seed
        lsrd
        bcc     6f
        eora    #0xB4
6:      std     seed
        rts

; TOC1-TOC4 and TI4/O5 (both bytes), TCTL1, TCTL2, TMSK1, TFLG1, TMSK2,
; TFLG2, PACTL, PACNT, CFORC, OC1M, OC1D, PORTA, TCNT (written in bootstrap
; mode only), and the compare modes, masks and flags once more.
regs:   .byte   0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D
        .byte   0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25
        .byte   0x26, 0x27, 0x0B, 0x0C, 0x0D, 0x00, 0x0E, 0x0F
        .byte   0x20, 0x22, 0x23, 0x24, 0x25, 0x26, 0x0C, 0x00

; One routine per timer source: count it, clear its flag (1s written).
        .macro  routine name, n, reg, bit
\name:  ldx     #REGS           ; (RTI gives the X of the program back)
        inc     count+\n
        ldaa    #\bit
        staa    \reg,x
        rti
        .endm
        routine ic1_isr, 0, TFLG1, 0x04
        routine ic2_isr, 1, TFLG1, 0x02
        routine ic3_isr, 2, TFLG1, 0x01
        routine oc1_isr, 3, TFLG1, 0x80
        routine oc2_isr, 4, TFLG1, 0x40
        routine oc3_isr, 5, TFLG1, 0x20
        routine oc4_isr, 6, TFLG1, 0x10
        routine i4o5_isr, 7, TFLG1, 0x08
        routine tof_isr, 8, TFLG2, 0x80
        routine rti_isr, 9, TFLG2, 0x40
        routine paov_isr, 10, TFLG2, 0x20
        routine pai_isr, 11, TFLG2, 0x10

irq_isr:
        inc     count+12
        rti
xirq_isr:
        inc     count+13
        rti

unexpected:
        bra     unexpected

        .set    vec_ic1, ic1_isr
        .set    vec_ic2, ic2_isr
        .set    vec_ic3, ic3_isr
        .set    vec_oc1, oc1_isr
        .set    vec_oc2, oc2_isr
        .set    vec_oc3, oc3_isr
        .set    vec_oc4, oc4_isr
        .set    vec_i4o5, i4o5_isr
        .set    vec_tof, tof_isr
        .set    vec_rti, rti_isr
        .set    vec_paov, paov_isr
        .set    vec_pai, pai_isr
        .set    vec_irq, irq_isr
        .set    vec_xirq, xirq_isr
        .include "vectors.inc"
