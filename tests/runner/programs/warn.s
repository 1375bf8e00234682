; A write to ROM raises warning 2 and the program goes on; then an
; instruction in missing memory reads its operand as 0 (warning 1). Opcodes
; are fetched without the memory path, so the RTS there returns.
        .include "vectors.inc"
        .text
start:  lds     #0x01FF
        ldaa    #0x55
        staa    0xE800
        ldaa    #9
        jsr     far
        ldab    #1
done:   bra     done

        .section .ext,"ax"
far:    ldaa    #7
        rts

        .section .vectors,"a"
        .org    V_RESET
        .word   start
