# The interludes' pictures: the choice frames, choices and highlight bars, the counter's digits,
# suffix and backgrounds, and the ending's title, credits, backgrounds and frame overlay.
zt_content_recipe(interlude_pictures.cpp)
zt_demo_content(interludes)
