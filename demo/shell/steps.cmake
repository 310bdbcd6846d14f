# The game shell's content: the pictures of the boot logos, the title and its menu and the confirm
# dialog, the system sounds and the opening movie, all drawn and synthesised by the content maker,
# and the settings pack "cfg.pak". The animation packs (topics anime-part and anime-full) are
# optional content the demo is built without; the end-to-end tests add them to copies of the data.
zt_content_recipe(shell_pictures.cpp shell_sounds.cpp opening_movie.cpp shell_recipes.cpp)
zt_demo_content(shell)
zt_demo_content(opening-movie)
zt_demo_text(cfg/readme.txt cfg/readme.txt PAK)
