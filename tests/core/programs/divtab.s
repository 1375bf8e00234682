; Division table with IDIV and FDIV.
;
; Each 16-byte record of TABLE starts with a numerator and a denominator;
; the program fills in the rest:
;   +4 IDIV quotient, +6 IDIV remainder, +8 CCR after IDIV,
;   +10 FDIV quotient, +12 FDIV remainder, +14 CCR after FDIV.
; A zero denominator leaves $FFFF as quotient and the numerator as
; remainder with C set; an FDIV whose denominator is not above the
; numerator overflows (V set, quotient $FFFF).
;
; Expected end (at `done`): the records as listed below the table, and
; Y = TABLE_END.

        .sect .text
        .globl _start
_start:
        lds   #0x01FF
        clra
        tap                     ; CCR = 0 (TAP may clear X)
        ldy   #TABLE
next:
        cpy   #TABLE_END
        beq   done
        ldd   0,y
        ldx   2,y
        idiv
        pshb                    ; keep the remainder, flags untouched
        psha
        tpa
        staa  8,y
        pula
        pulb
        std   6,y
        stx   4,y
        ldd   0,y
        ldx   2,y
        fdiv
        pshb
        psha
        tpa
        staa  14,y
        pula
        pulb
        std   12,y
        stx   10,y
        ldab  #16
        aby
        bra   next
done:
        bra   done

TABLE:
        .word 100, 7
        .space 12
        .word 0x1234, 0
        .space 12
        .word 0xFFFF, 1
        .space 12
        .word 5, 10
        .space 12
        .word 0, 3
        .space 12
        .word 0x4000, 0x8000
        .space 12
        .word 0x8000, 0x8000
        .space 12
        .word 1, 3
        .space 12
        .word 0x1234, 0x5678
        .space 12
        .word 1, 0xFFFF
        .space 12
TABLE_END:
