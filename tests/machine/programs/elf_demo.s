; The program of the ELF and symbol tests, linked by elf_demo.ld: code that
; does not start at its entry point, a table in ROM, initialised data kept
; in ROM for RAM ($0000, copied by nobody here), a RAM block loaded where
; it runs ($0080) with zeroed storage after it, and no reset vector: the
; ELF entry point is the start. Every label is global, so a map file names
; them all. Run to `done`: A = $33, B = 0, buffer = $33.
        .equ    PORTB, 0x1004   ; absolute: no symbol of the program
        .global delay, spin, start, done, table, count, scratch, buffer

        .section .text
delay:  ldab    #3
spin:   decb
        bne     spin
        rts
start:  lds     #0x00FF
        ldaa    table
        adda    scratch
        jsr     delay
        staa    buffer
done:   bra     done

        .section .rodata
table:  .byte   0x11, 0x12, 0x13

        .section .data
count:  .byte   0x44, 0x45

        .section .ramdata, "aw"
scratch: .byte  0x22

        .section .bss
buffer: .skip   3
