#pragma once

// Registers the records of this folder with the loading archive.
void RegisterCoreArchiveClasses();
