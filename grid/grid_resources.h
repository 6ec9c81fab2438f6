#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

// The grid's own pictures, by the resource type and id the grid asks for:
// "BITMAP" 379, the operation and cell images side by side (16 pixels wide each,
// white as the mask colour), and "GIF" 370, the busy animation. Empty for others.
QByteArray GridResource(const QString &type, int id);

// The image list of bitmap 379: one image per 16-pixel slice, white made transparent.
QList<QImage> LoadGridImageList();
