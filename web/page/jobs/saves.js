// Saving the frame on screen: the worker makes the converter's image of it
// (PPM at 8 or 16 bits, or a plane's PGM), which the presenter offers.
import { call } from '../bridge/bridge.js';
import { report } from '../presenter/presenter.js';
import { offerImage, refuseImage } from '../presenter/saves.js';

// `kind` ppm, ppm16 or pgm; what the settings show says of which capture
// (B in view b) and which plane. True once the link holds the file.
export async function saveImage(link, kind, settings) {
    delete link.dataset.state;
    try {
        const image = await call('save', { kind, view: settings.view, channel: settings.channel },
                                 new AbortController().signal);
        if (!image) {
            refuseImage(link);
            return false;
        }
        offerImage(link, image, kind, settings.channel);
        return true;
    } catch (error) {
        refuseImage(link);
        report(`uyvy2ppm: ${error.message || error}`);
        return false;
    }
}
