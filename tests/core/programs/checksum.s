; Checksum over a table, walked with indexed Y addressing.
;
; SUM is the 16-bit sum of the 64 table bytes, PARITY their XOR, NEGS the
; number of bytes with bit 7 set, and HIGHS the number of bytes with both
; bits 6 and 7 set (BRSET on indexed Y).
;
; Expected end (at `done`): SUM = $1D18, PARITY = $26, NEGS = 28,
; HIGHS = 14, Y = TABLE_END.

        .equ SUM,    0x0040
        .equ PARITY, 0x0042
        .equ NEGS,   0x0043
        .equ HIGHS,  0x0044

        .sect .text
        .globl _start
_start:
        lds   #0x01FF
        ldy   #TABLE
        clra
        clrb
        std   *SUM
        staa  *PARITY
        staa  *NEGS
        staa  *HIGHS
loop:
        clra
        ldab  0,y
        addd  *SUM
        std   *SUM
        ldaa  *PARITY
        eora  0,y
        staa  *PARITY
        tst   0,y
        bpl   positive
        inc   NEGS
positive:
        brclr 0,y,#0xC0,not_high   ; both bits clear: certainly not high
        brset 0,y,#0xC0,high
        bra   not_high
high:
        inc   HIGHS
not_high:
        iny
        cpy   #TABLE_END
        bne   loop
done:
        bra   done

TABLE:
        .byte 0x00, 0x01, 0x7F, 0x80, 0xFF, 0xFE, 0x55, 0xAA
        .byte 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0
        .byte 0xC0, 0x3F, 0x40, 0xBF, 0x81, 0x7E, 0x0F, 0xF1
        .byte 0x11, 0x22, 0x33, 0x44, 0x66, 0x77, 0x88, 0x99
        .byte 0xCC, 0xDD, 0xEE, 0x10, 0x20, 0x30, 0x50, 0x60
        .byte 0x70, 0x90, 0xA0, 0xB0, 0xD0, 0xE0, 0x02, 0x04
        .byte 0x08, 0x16, 0x32, 0x64, 0xC8, 0x91, 0x23, 0x47
        .byte 0x8E, 0x1D, 0x3A, 0x75, 0xEA, 0xD5, 0xAB, 0x57
TABLE_END:
