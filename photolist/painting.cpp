// How the photo list paints its rows, and the open handlers of the preview well and the two
// text areas.
#include "mainwindow/Window1.h"
#include "photolist/pictures/PictureSizes.h"
#include "platform/appkit/Appearance.h"
#include "platform/framework/Graphics.h"
#include "platform/framework/Picture.h"
#include "platform/framework/Text.h"
#include "platform/framework/controls/ImageWell.h"
#include "platform/framework/controls/ListBox.h"

#include <cmath>

// Draws the thumbnail with the name below it, and returns true when both are drawn. A row past the
// end, a blank path, a missing file or an exception gives false.
bool Window1::PhotoList_CellBackgroundPaint(ListBox *list, Graphics &g, int row, int)
{
    if (row >= list->RowCount()) {
        return false;
    }
    const QString path = list->Cell(row, 2);
    if (text::isBlank(path) || !FolderItem(path).exists()) {
        return false;
    }
    try {
        // Nothing is cached, so each paint of a cell decodes the photo again and, for some types,
        // runs the converter.
        const std::shared_ptr<Picture> thumbnail = loadpicturefast(path);
        const int listWidth = list->widget()->width();
        const QRectF where = photolist::thumbnailRect(listWidth, thumbnail->Width(), thumbnail->Height());
        // The whole thumbnail goes into a rectangle half its size: 240 by 160 pixels fill 120 by
        // 80.
        g.DrawPicture(*thumbnail, where.x(), where.y(), where.width(), where.height(), 0, 0, thumbnail->Width(),
                      thumbnail->Height());

        const QString name = text::trim(list->Cell(row, 1));
        // Measured in the surface's starting font, before size and weight are set.
        const int textWidth = int(std::trunc(g.TextWidth(name)));
        g.setDrawingColor(IsDarkMode() ? QColor(255, 255, 255) : QColor(0, 0, 0));
        g.setFontSize(12);
        g.setBold(false);
        // Whether the name fits is judged by the width in the starting font, not by its width at
        // size 12.
        const photolist::NamePlacement place = photolist::namePlacement(listWidth, textWidth);
        g.DrawText(name, place.x, place.baseline, place.wrapWidth, place.condensed);
        return true;
    } catch (const std::exception &) {
        // makeThumbnail reports failure by throwing; caught here, one unreadable photo does not
        // stop the painting of the others.
        return false;
    }
}

bool Window1::PhotoList_CellTextPaint(ListBox *, Graphics &, int, int, int, int)
{
    return false;
}

bool Window1::PhotoList_CellClick(ListBox *, int, int, int, int)
{
    return false;
}

void Window1::imagepreview_Open(ImageWell *well)
{
    well->setFrameStyle(2);
    well->setScaling(0);
}

void Window1::picnote_Open(TextArea *)
{}

void Window1::pickeywords_Open(TextArea *)
{}
