; Hostile-terminal test program: a count stored to PORTB for ever, one store
; every 9 E cycles, so a linked output file grows fast during a run. Linked
; at $E000 (ROM of the MC68HC11E9 in single-chip mode). Addresses, bytes and
; E cycles:
        .text
        .globl _start
_start:
        clrb                   ; $E000  5F         2
loop:
        stab  0x1004           ; $E001  F7 10 04   4  PORTB
        incb                   ; $E004  5C         2
        bra   loop             ; $E005  20 FA      3
