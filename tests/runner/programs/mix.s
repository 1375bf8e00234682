; A mixture of the instruction families (all four opcode pages, the
; addressing modes, the stack, multiply and divide, decimal adjust, bit
; operations, SWI and the illegal opcode trap); results go to RAM from $0040.
        .include "vectors.inc"
        .text
start:  lds     #0x01FF
        ldx     #0x0040
        ; 8-bit arithmetic and logic
        ldaa    #0x37
        adda    #0x49
        daa
        staa    0,x
        ldab    #0xF0
        andb    #0x3C
        orab    #0x01
        eorb    #0xFF
        stab    1,x
        sba
        staa    2,x
        ; multiply and divide
        ldaa    #7
        ldab    #6
        mul
        std     3,x
        ldd     #1000
        ldx     #7
        idiv
        stx     *0x45
        std     *0x47
        ldd     #0x4000
        ldx     #0x8000
        fdiv
        stx     *0x49
        ldx     #0x0040
        ; shifts, rotates, unary
        ldaa    #0x81
        asla
        rola
        rora
        lsra
        asra
        nega
        coma
        staa    11,x
        ldd     #0x8001
        lsld
        lsrd
        std     12,x
        inc     12,x
        dec     13,x
        neg     14,x
        com     15,x
        ; 16-bit arithmetic and compares, the Y forms
        ldd     #0x1234
        addd    #0x0FFF
        subd    #0x0100
        std     16,x
        cpd     #0x2133
        tpa
        staa    18,x
        ldy     #0x0060
        ldd     #0xBEEF
        std     0,y
        cpy     #0x0060
        iny
        iny
        sty     *0x53
        ldab    #3
        abx
        aby
        stx     *0x55
        sty     *0x57
        ldy     #0x0040
        ldx     0x0060
        stx     20,y
        ldx     #0x0040
        ; bit operations and conditional branches
        ldaa    #0x0F
        staa    24,x
        bset    24,x,#0xF0
        bclr    24,x,#0x05
        brset   24,x,#0xA0,bits1
        ldaa    #0xEE
        staa    25,x
bits1:  brclr   24,x,#0x05,bits2
        ldaa    #0xDD
        staa    25,x
bits2:  clrb
        ldaa    #10
count:  incb
        deca
        bne     count
        stab    26,x
        ; stack, subroutines, exchange
        ldaa    #0x11
        ldab    #0x22
        psha
        pshb
        pula
        pulb
        std     27,x
        bsr     twice
        staa    29,x
        xgdx
        xgdx
        ; software interrupt and the illegal opcode trap
        swi
        .byte   0x00
        tsx
        stx     *0x5E
done:   bra     done

twice:  asla
        rts
swi_h:  inc     *0x5C
        rti
trap_h: inc     *0x5D
        ; step over the $00 that trapped: its address is the stacked PC
        tsx
        ldd     7,x
        addd    #1
        std     7,x
        rti

        .section .vectors,"a"
        .org    V_SWI
        .word   swi_h
        .word   trap_h
        .org    V_RESET
        .word   start
