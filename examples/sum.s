; Adds the bytes of a table and stores the 16-bit sum at $0000 (zorbu-run's
; example). Runs on the default chip: code in ROM at $E000, reset vector set.
        .text
start:  lds     #0x01FF
        clra
        clrb
        ldx     #table
        ldy     #8              ; table length
next:   addb    0,x
        adca    #0
        inx
        dey
        bne     next
        std     *0x00
done:   bra     done

table:  .byte   10, 20, 30, 40, 50, 60, 70, 250

        .section .vectors,"a"
        .word   start
