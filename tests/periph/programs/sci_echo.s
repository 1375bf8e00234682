; Interrupt-driven serial echo. The SCI interrupt (RIE) takes each byte
; received into `rx` and queues its upper-case form in `txq`; with TIE on,
; each interrupt on TDRE sends the next queued byte, and TIE goes off when
; the queue is empty. The main program waits (WAI) between interrupts.
; 9600 baud at 8 MHz (BAUD = $30), 8 data bits.
        .equ    REGS,  0x1000
        .equ    BAUD,  0x2B
        .equ    SCCR1, 0x2C
        .equ    SCCR2, 0x2D
        .equ    SCSR,  0x2E
        .equ    SCDR,  0x2F
        .equ    TIE,   0x80
        .equ    TDRE,  0x80
        .equ    RDRF,  0x20
        .equ    rxcount, 0x0000         ; bytes received
        .equ    head,  0x0001           ; bytes queued
        .equ    tail,  0x0002           ; bytes sent
        .equ    entries, 0x0003         ; SCI interrupts taken
        .equ    rx,    0x0010           ; the bytes received
        .equ    txq,   0x0040           ; the bytes to send

        .global start
        .section .text
start:  lds     #0x01FF
        clr     rxcount
        clr     head
        clr     tail
        clr     entries
        ldx     #REGS
        ldaa    #0x30
        staa    BAUD,x
        clr     SCCR1,x
        ldaa    #0x2C                   ; RIE, TE, RE
        staa    SCCR2,x
        cli
idle:   wai
        bra     idle

sci_isr:
        inc     entries
        ldaa    SCSR,x                  ; the flags: first half of clearing RDRF
        anda    #RDRF
        beq     send
        ldaa    SCDR,x                  ; the byte: RDRF cleared
        ldy     #rx
        ldab    *rxcount
        aby
        staa    0,y
        inc     rxcount
        cmpa    #'a'
        blo     queue
        cmpa    #'z'
        bhi     queue
        suba    #0x20
queue:  ldy     #txq
        ldab    *head
        aby
        staa    0,y
        inc     head
        bset    SCCR2,x,#TIE
send:   brclr   SCCR2,x,#TIE,done
        brclr   SCSR,x,#TDRE,done
        ldab    *tail
        cmpb    *head
        beq     empty
        ldy     #txq
        aby
        ldaa    0,y
        staa    SCDR,x
        inc     tail
        bra     done
empty:  bclr    SCCR2,x,#TIE
done:   rti

unexpected:
        bra     unexpected

        .set    vec_sci, sci_isr
        .include "vectors.inc"
