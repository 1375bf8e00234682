;----------------------------------------------
; Behaviour:
;      A board's monitor, cut down to what a lab program needs: from reset
;      it sets the stack and starts the user program at $2000; the program's
;      closing SWI comes back to it, where it waits.
;----------------------------------------------
        .sect .text
        .global _start

_start: lds     #0x1FFF         ; the stack below the user program
        jmp     0x2000
back:   bra     back            ; SWI returns control here

        .section .vectors,"a"
        .word   back            ; $FFF6 SWI
        .word   _start          ; $FFF8 illegal opcode
        .word   _start          ; $FFFA COP failure
        .word   _start          ; $FFFC clock monitor
        .word   _start          ; $FFFE reset

        .end
