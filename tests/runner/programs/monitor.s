; A small monitor on the SCI, for the serial tests: it prints a banner and a
; prompt, reads a line with echo up to a carriage return, and answers it.
; "M hhhh" shows the eight bytes from $hhhh; anything else is answered with
; "?". The SCI runs at 9600 baud with an 8 MHz crystal (BAUD = $30), 8 data
; bits (M = 0), polled: TDRE before each byte sent, RDRF for each byte read.
        .include "vectors.inc"
        .equ    REGS,  0x1000
        .equ    BAUD,  0x2B
        .equ    SCCR1, 0x2C
        .equ    SCCR2, 0x2D
        .equ    SCSR,  0x2E
        .equ    SCDR,  0x2F
        .equ    TDRE,  0x80
        .equ    RDRF,  0x20
        .equ    line,  0x0080           ; the line typed, a 0 after it
        .equ    LINE_MAX, 31
        .equ    addr,  0x00C0           ; the address to show

        .text
start:  lds     #0x00FF
        ldx     #REGS
        ldaa    #0x30
        staa    BAUD,x
        clr     SCCR1,x
        ldaa    #0x0C                   ; TE and RE
        staa    SCCR2,x
        ldy     #banner
        bsr     puts

prompt: ldy     #prompt_text
        bsr     puts
        ldy     #line
getc:   brclr   SCSR,x,#RDRF,getc
        ldaa    SCDR,x
        cmpa    #0x0D
        beq     eol
        cpy     #line + LINE_MAX
        beq     getc                    ; the line is full: the rest is dropped
        staa    0,y
        iny
        bsr     putc                    ; echo
        bra     getc

eol:    clr     0,y
        ldy     #crlf
        bsr     puts
        ldy     #line
        ldaa    0,y
        cmpa    #'M'
        bne     what
        ldaa    1,y
        cmpa    #' '
        bne     what
        iny
        iny
        clr     addr
        clr     addr + 1
        ldab    #4                      ; four hex digits
digit:  ldaa    0,y
        bsr     hexval
        bcs     what
        pshb
        ldab    #4
shift:  asl     addr + 1
        rol     addr
        decb
        bne     shift
        pulb
        oraa    addr + 1
        staa    addr + 1
        iny
        decb
        bne     digit
        tst     0,y
        bne     what                    ; more after the address

        ldaa    addr
        bsr     puthex
        ldaa    addr + 1
        bsr     puthex
        ldaa    #':'
        bsr     putc
        ldy     addr
        ldab    #8
show:   ldaa    #' '
        bsr     putc
        ldaa    0,y
        bsr     puthex
        iny
        decb
        bne     show
        ldy     #crlf
        bsr     puts
        bra     prompt

what:   ldy     #what_text
        bsr     puts
        bra     prompt

; Sends A once the transmit data register is empty.
putc:   brclr   SCSR,x,#TDRE,putc
        staa    SCDR,x
        rts

; Sends the text at Y up to its 0.
puts:   ldaa    0,y
        beq     puts_end
        bsr     putc
        iny
        bra     puts
puts_end:
        rts

; Sends A as two hex digits.
puthex: psha
        lsra
        lsra
        lsra
        lsra
        bsr     nibble
        pula
        anda    #0x0F
nibble: adda    #'0'
        cmpa    #'9'
        bls     nibble_out
        adda    #7                      ; 'A' for 10
nibble_out:
        bra     putc

; The value of the hex digit in A (0 to 9, A to F): in A with C clear, or C
; set when A is no hex digit.
hexval: suba    #'0'
        bcs     not_hex
        cmpa    #9
        bls     is_hex
        suba    #7
        cmpa    #10
        blo     not_hex
        cmpa    #15
        bhi     not_hex
is_hex: clc
        rts
not_hex:
        sec
        rts

banner: .asciz  "ZMON 1.0\r\n"
prompt_text:
        .asciz  "> "
crlf:   .asciz  "\r\n"
what_text:
        .asciz  "?\r\n"

        .section .vectors,"a"
        .org    V_RESET
        .word   start
