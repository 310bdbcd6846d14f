# The first demo content: a readme at the top of the data folder and a text archive.
zt_demo_copy(readme.txt readme.txt)
zt_demo_pak(text text.pak)
