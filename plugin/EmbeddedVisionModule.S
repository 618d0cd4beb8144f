/* The vision module's image, carried inside the plug-in (see
   EmbeddedVisionModule.cpp). */
        .section .rodata
        .balign 16
        .globl qm_embedded_vision_module
        .hidden qm_embedded_vision_module
qm_embedded_vision_module:
        .incbin QM_VISION_MODULE_FILE
        .globl qm_embedded_vision_module_end
        .hidden qm_embedded_vision_module_end
qm_embedded_vision_module_end:
        .section .note.GNU-stack,"",@progbits
