; 16 x 16 -> 32-bit unsigned multiply built from four 8 x 8 MULs.
;
; For each pair of words in PAIRS the subroutine MUL16 forms the 32-bit
; product, which the main loop stores, high word first, at RESULTS.
;
; Expected end (at `done`): RESULTS holds, in order,
;   $FFFF x $FFFF = $FFFE0001    $1234 x $5678 = $06260060
;   $00FF x $0101 = $0000FFFF    $8000 x $0002 = $00010000
;   $0000 x $ABCD = $00000000    $FFFF x $0001 = $0000FFFF
;   $ABCD x $EF01 = $A0650ECD    $00FF x $00FF = $0000FE01
; X = PAIRS_END, SP = $01FF.

        .equ MCAND,  0x0040     ; multiplicand (word)
        .equ MPLIER, 0x0042     ; multiplier (word)
        .equ PROD,   0x0044     ; product (four bytes, high first)

        .sect .text
        .globl _start
_start:
        lds   #0x01FF
        ldx   #PAIRS
        ldy   #RESULTS
next:
        cpx   #PAIRS_END
        beq   done
        ldd   0,x
        std   *MCAND
        ldd   2,x
        std   *MPLIER
        pshx
        jsr   mul16
        pulx
        ldd   *PROD
        std   0,y
        ldd   *PROD+2
        std   2,y
        ldab  #4
        abx
        aby
        bra   next
done:
        bra   done

; PROD := MCAND x MPLIER.
mul16:
        ldaa  *MCAND+1          ; low x low
        ldab  *MPLIER+1
        mul
        std   *PROD+2
        ldaa  *MCAND            ; high x high
        ldab  *MPLIER
        mul
        std   *PROD
        ldaa  *MCAND+1          ; cross terms, added in the middle
        ldab  *MPLIER
        mul
        addd  *PROD+1
        std   *PROD+1
        bcc   cross2
        inc   PROD
cross2:
        ldaa  *MCAND
        ldab  *MPLIER+1
        mul
        addd  *PROD+1
        std   *PROD+1
        bcc   mul16_end
        inc   PROD
mul16_end:
        rts

PAIRS:
        .word 0xFFFF, 0xFFFF
        .word 0x1234, 0x5678
        .word 0x00FF, 0x0101
        .word 0x8000, 0x0002
        .word 0x0000, 0xABCD
        .word 0xFFFF, 0x0001
        .word 0xABCD, 0xEF01
        .word 0x00FF, 0x00FF
PAIRS_END:
RESULTS:
        .space 32
