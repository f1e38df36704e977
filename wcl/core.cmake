# Components, controls, forms, messages, the modal loop: target_sources(wcl PRIVATE ...)
