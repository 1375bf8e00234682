; Stepping test program: a short countdown with loads, a store and a
; subroutine call. Linked at $E000 (ROM of the MC68HC11E9 in single-chip
; mode). Addresses, bytes and E cycles:
        .text
        .globl _start
_start:
        lds   #0x01ff          ; $E000  8E 01 FF   3
        ldaa  #0x03            ; $E003  86 03      2
        clrb                   ; $E005  5F         2
loop:
        incb                   ; $E006  5C         2
        deca                   ; $E007  4A         2
        bne   loop             ; $E008  26 FC      3
        staa  *0x10            ; $E00A  97 10      3
        ldx   #0x1234          ; $E00C  CE 12 34   3
        bsr   sub              ; $E00F  8D 02      6
done:
        bra   done             ; $E011  20 FE      3
sub:
        tba                    ; $E013  17         2
        rts                    ; $E014  39         5
