; Hostile-terminal test program: X counts the steps, two to each INX. Linked
; at $E000. Addresses, bytes and E cycles:
        .text
        .globl _start
_start:
        inx                    ; $E000  08         3
        bra   _start           ; $E001  20 FD      3
