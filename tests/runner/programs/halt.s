; STOP and WAI. `start` stops with X and I set; `wai_entry` clears I and
; waits for IRQ; `xirq_entry` clears X and stops. The IRQ handler leaves $77
; in $0030, the XIRQ handler $88 in $0031.
        .include "vectors.inc"
        .text
start:  lds     #0x01FF
        ldaa    #1
        stop
        ldaa    #2
done:   bra     done

wai_entry:
        lds     #0x01FF
        cli
        ldaa    #1
        wai
        ldaa    #3
wai_done:
        bra     wai_done

xirq_entry:
        lds     #0x01FF
        tpa
        anda    #0xBF
        tap
        ldaa    #1
        stop
        ldaa    #4
xirq_done:
        bra     xirq_done

irq_h:  ldab    #0x77
        stab    *0x30
        rti
xirq_h: ldab    #0x88
        stab    *0x31
        rti

        .section .vectors,"a"
        .org    V_IRQ
        .word   irq_h
        .word   xirq_h
        .org    V_RESET
        .word   start
