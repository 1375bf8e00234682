; Menus test program: counts ACCA up to 100 in RAM $0000, then stores $55 in
; $0001 and spins. The IRQ handler stores $77 in $0002. Linked at $E000 (ROM
; of the MC68HC711E9 in single-chip mode), IRQ vector at $FFF2.
        .text
        .globl _start
_start:
        lds   #0x01ff          ; $E000  8E 01 FF
        cli                    ; $E003  0E
        clra                   ; $E004  4F
count:
        inca                   ; $E005  4C
        staa  *0x00            ; $E006  97 00
        cmpa  #100             ; $E008  81 64
        bne   count            ; $E00A  26 F9
done:
        ldab  #0x55            ; $E00C  C6 55
        stab  *0x01            ; $E00E  D7 01
spin:
        bra   spin             ; $E010  20 FE
irq:
        ldaa  #0x77            ; $E012  86 77
        staa  *0x02            ; $E014  97 02
        rti                    ; $E016  3B

        .section .vectors, "a"
        .word irq              ; $FFF2  IRQ
