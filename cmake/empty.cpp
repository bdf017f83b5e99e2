// Anchor of the targets that only build precompiled headers.
