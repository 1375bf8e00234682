; Port link test program: counts 0 to 4 on PORTB, one store each, then
; waits. Linked at $E000 (ROM of the MC68HC11E9 in single-chip mode).
; Addresses, bytes and E cycles:
        .text
        .globl _start
_start:
        clrb                   ; $E000  5F         2
loop:
        stab  0x1004           ; $E001  F7 10 04   4  PORTB
        incb                   ; $E004  5C         2
        cmpb  #5               ; $E005  C1 05      2
        bne   loop             ; $E007  26 F8      3
done:
        bra   done             ; $E009  20 FE      3
