; BCD event counter with DAA.
;
; Counts 1357 events into a four-digit BCD counter (high byte at COUNT,
; low byte at COUNT+1), then counts 15 more events into a second counter
; that starts at 9990, so that it rolls over to 0005; every roll-over past
; 9999 is counted in WRAPS.
;
; Expected end (at `done`, a branch to itself):
;   COUNT = $13 $57, COUNT2 = $00 $05, WRAPS = $01, ACCA = $00, ACCB = $00,
;   X = $0000.

        .equ COUNT,  0x0040
        .equ COUNT2, 0x0042
        .equ WRAPS,  0x0044

        .sect .text
        .globl _start
_start:
        lds   #0x01FF
        clr   COUNT
        clr   COUNT+1
        ldx   #1357
count1:
        ldaa  *COUNT+1
        adda  #1
        daa
        staa  *COUNT+1
        ldaa  *COUNT
        adca  #0
        daa
        staa  *COUNT
        dex
        bne   count1

        ldaa  #0x99
        staa  *COUNT2
        ldaa  #0x90
        staa  *COUNT2+1
        clr   WRAPS
        ldab  #15
count2:
        ldaa  *COUNT2+1
        adda  #1
        daa
        staa  *COUNT2+1
        ldaa  *COUNT2
        adca  #0
        daa
        staa  *COUNT2
        bcc   no_wrap
        inc   WRAPS
no_wrap:
        decb
        bne   count2
done:
        bra   done
