; Warning box test program: a store into ROM, refused by the memory path
; (warning 2), between two loads. Linked at $E000 (ROM of the MC68HC11E9 in
; single-chip mode). Addresses, bytes and E cycles:
        .text
        .globl _start
_start:
        ldaa  #0x55            ; $E000  86 55      2
        staa  0xe000           ; $E002  B7 E0 00   4  refused: ROM
        ldab  #0xaa            ; $E005  C6 AA      2
done:
        bra   done             ; $E007  20 FE      3
