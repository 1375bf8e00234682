; 16-bit loads and stores at the edges where their two bytes must be taken
; in order: a direct STD whose first byte lands on its own address byte (the
; second byte then goes where the new address byte says), and LDD/STD pairs
; whose bytes straddle the register block's edges ($0FFF/$1000 and
; $103F/$1040), in expanded mode on an E9.
;
; Expected end (at `done`): $0051 = $44 (A written over STD's own address
; byte), $0045 = $55 (B, at the new address + 1), $0052 = $7E (the JMP
; after the STD, untouched);
; RESULT ($0060) = the word read across $0FFF/$1000 after $0FFF = $A5,
; RESULT+2 = the word read across $103F/$1040 after $1040 = $5A.

        .equ RESULT, 0x0060

        .sect .text
        .globl _start
_start:
        lds   #0x01FF
        ; STD *$51 at $0050, then JMP back to `back`, copied into RAM
        ldx   #patch
        ldy   #0x0050
copy:   ldaa  0,x
        staa  0,y
        inx
        iny
        cpx   #patch_end
        bne   copy
        ldd   #0x4455
        jmp   0x0050
back:
        ldaa  #0xA5
        staa  0x0FFF
        ldd   0x0FFF            ; $0FFF, then PORTA
        std   *RESULT
        ldaa  #0x5A
        staa  0x1040
        ldd   0x103F            ; the last register, then $1040
        std   *RESULT+2
        ldd   #0x1234
        std   0x0FFF            ; $0FFF, then PORTA
        std   0x103F            ; the last register, then $1040
        ldx   #0x0FFF
        ldd   0,x               ; the same reads, indexed
        ldy   #0x103F
        ldd   0,y
done:   bra   done

patch:  .byte 0xDD, 0x51        ; std *0x51
        .byte 0x7E              ; jmp back
        .word back
patch_end:
